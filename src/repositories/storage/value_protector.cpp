/*
 * Seals secret strings with libsodium's secretbox under one key, and opens them again. loadKey
 * must succeed before use: protect asserts a key, and open returns nothing without one. loadKey
 * tries the desktop keyring first, then the key file. Failing both, it makes a random key and
 * stores it in the keyring if one answered, else in the key file. protect writes the prefix and
 * Base64 of nonce, MAC and ciphertext; open reverses this inside the caller's buffer. A small
 * Base64 decoder with Qt's decoder as fallback lets large values be opened without extra copies.
 */
#include "repositories/storage/value_protector.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <qt6keychain/keychain.h>
#include <sodium.h>

#include <array>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcProtection, "mirelo.storage.protection")

namespace {

const QString kPrefix = QStringLiteral("mirelo-sealed:v1:");
const QString kKeyringService = QStringLiteral("Mirelo");
const QString kKeyringEntry = QStringLiteral("store-protection-key");
// Each keyring job waits at most this long for finished; a keyring that stays silent is treated as
// absent.
constexpr auto kKeyringTimeout = std::chrono::seconds(5);

// Decodes the standard Base64 of data[from, size) over data[0, …): each 4 characters give 3 bytes, so what is
// written never overtakes what is still to be read. -1 for a character outside the alphabet, padding inside
// the text or a length no encoder writes; Qt's own decoder, slower by several times, then has the last word.
qsizetype decodeBase64InPlace(char *data, qsizetype from, qsizetype size)
{
    // Maps every byte to its 6-bit value, or -1 outside the alphabet; built once, at compile time.
    static constexpr auto kValues = [] {
        std::array<signed char, 256> values{};
        values.fill(-1);
        const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            values[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
        return values;
    }();
    qsizetype end = size;
    // Trailing '=' are dropped only when the encoded length is a multiple of 4, at most two:
    // "QQ==" with from 0 ends at 2.
    if ((end - from) % 4 == 0)
        for (int pad = 0; pad < 2 && end > from && data[end - 1] == '='; ++pad)
            --end;
    const auto *in = reinterpret_cast<const unsigned char *>(data + from);
    const auto *inEnd = reinterpret_cast<const unsigned char *>(data + end);
    char *out = data;
    // One leftover character carries only 6 bits, less than a byte; "QUJDR" (5 characters) is
    // refused.
    if ((inEnd - in) % 4 == 1)
        return -1;
    // Output starts at data, at or before the input, and advances 3 per 4 read, so it stays behind
    // the unread text.
    for (; inEnd - in >= 4; in += 4) {
        const int a = kValues[in[0]], b = kValues[in[1]], c = kValues[in[2]], d = kValues[in[3]];
        // The OR is negative exactly when some value is -1; '=' maps to -1, so padding inside the
        // text is refused here.
        if ((a | b | c | d) < 0)
            return -1;
        const quint32 bits = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6 | quint32(d);
        *out++ = char(bits >> 16);
        *out++ = char(bits >> 8);
        *out++ = char(bits);
    }
    // A tail of 2 or 3 characters gives 1 or 2 bytes: "QQ" gives a=b=16, so 16<<2 | 16>>4 = 65,
    // the byte 'A'.
    if (inEnd - in >= 2) {
        const int a = kValues[in[0]], b = kValues[in[1]], c = inEnd - in == 3 ? kValues[in[2]] : 0;
        if ((a | b | c) < 0)
            return -1;
        *out++ = char(a << 2 | b >> 4);
        if (inEnd - in == 3)
            *out++ = char((b & 0xF) << 4 | c >> 2);
    }
    // Decoded length; the bytes sit at data[0, result).
    return out - data;
}

bool sodiumReady()
{
    // sodium_init runs once per process through the static local; any later call reuses its
    // outcome.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

ValueProtector::ValueProtector(QString keyFile) : m_keyFile(std::move(keyFile)) {}

QString ValueProtector::defaultKeyFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/mirelo/protection.key");
}

bool ValueProtector::isProtected(const QString &stored) { return stored.startsWith(kPrefix); }

QCoro::Task<bool> ValueProtector::loadKey()
{
    // A key already held is kept, so repeated calls never replace it.
    if (hasKey())
        co_return true;
    if (!sodiumReady())
        co_return false;

    // Tells a keyring that answered "no entry" from none at all; only a keyring that answered is
    // asked to store a new key.
    bool keyringAnswered = false;
    if (auto key = co_await readFromKeyring(&keyringAnswered)) {
        m_key = *key;
        m_keySource = QStringLiteral("keyring");
        co_return true;
    }
    // A key file left from a run without keyring keeps its values readable.
    if (auto key = readKeyFile()) {
        m_key = *key;
        m_keySource = m_keyFile;
        // When the keyring answered but had no entry, the key file is used without a warning.
        if (!keyringAnswered)
            qCWarning(lcProtection).noquote() << "no keyring answered; stored secrets use the key file" << m_keyFile;
        co_return true;
    }

    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    // Short-circuit: with no keyring answering, no write is tried and the key goes straight to the
    // file.
    if (keyringAnswered && co_await writeToKeyring(key)) {
        m_key = key;
        m_keySource = QStringLiteral("keyring");
        co_return true;
    }
    // If neither store takes the key, no key is held and loadKey gives false.
    if (!writeKeyFile(key))
        co_return false;
    qCWarning(lcProtection).noquote() << "no keyring answered; stored secrets use the key file" << m_keyFile;
    m_key = key;
    m_keySource = m_keyFile;
    co_return true;
}

QString ValueProtector::protect(const QString &plain) const
{
    Q_ASSERT(hasKey());
    const QByteArray message = plain.toUtf8();
    // Layout nonce, MAC, ciphertext: a 5-byte message gives 24+16+5 = 45 bytes, 60 Base64
    // characters.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    // A fresh random nonce on each call, so one plain text never yields the same stored text
    // twice.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(message.constData()),
                          quint64(message.size()), nonce, reinterpret_cast<const unsigned char *>(m_key.constData()));
    return kPrefix + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> ValueProtector::unprotect(const QString &stored) const
{
    // Unprefixed text is returned as it stands, so plain values still read.
    if (!isProtected(stored))
        return stored;
    // Prefix and Base64 are ASCII, so the prefix's character count is also its byte offset.
    const std::optional<QByteArray> plain = open(stored.toLatin1(), kPrefix.size());
    return plain ? std::optional<QString>(QString::fromUtf8(*plain)) : std::nullopt;
}

std::optional<QByteArray> ValueProtector::unprotectBytes(QByteArray stored) const
{
    const QByteArray prefix = kPrefix.toLatin1();
    if (!stored.startsWith(prefix))
        return stored;
    // Moving keeps the buffer unshared when the caller moved it in, so data() need not copy before
    // in-place decoding.
    return open(std::move(stored), prefix.size());
}

std::optional<QByteArray> ValueProtector::open(QByteArray sealed, qsizetype from) const
{
    // With no key, a sealed value reads like damaged text: nullopt.
    if (!hasKey())
        return std::nullopt;
    // A saved playlist is tens of megabytes: decoding and decrypting it in its own bytes spares two copies
    // of it and the fresh pages they would take.
    const qsizetype decodedSize = decodeBase64InPlace(sealed.data(), from, sealed.size());
    if (decodedSize >= 0) {
        sealed.truncate(decodedSize);
    } else {
        // Fallback for input the fast decoder refuses; any error here fails the whole value.
        auto result = QByteArray::fromBase64Encoding(QByteArrayView(sealed).sliced(from).toByteArray(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            return std::nullopt;
        sealed = std::move(result.decoded);
    }
    constexpr qsizetype kHeader = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Anything shorter cannot hold a nonce and a MAC.
    if (sealed.size() < kHeader)
        return std::nullopt;
    unsigned char nonce[crypto_secretbox_NONCEBYTES];
    unsigned char mac[crypto_secretbox_MACBYTES];
    // Nonce and MAC are copied out first, because the memmove below overwrites them.
    std::memcpy(nonce, sealed.constData(), sizeof nonce);
    std::memcpy(mac, sealed.constData() + sizeof nonce, sizeof mac);
    // The ciphertext moves to the front first: decrypting over itself is the overlap libsodium allows.
    auto *text = reinterpret_cast<unsigned char *>(sealed.data());
    const qsizetype textSize = sealed.size() - kHeader;
    // For 45 bytes textSize is 5: bytes 40..44 move to 0..4.
    std::memmove(text, text + kHeader, size_t(textSize));
    // The MAC check fails on a wrong key or altered bytes, giving nullopt.
    if (crypto_secretbox_open_detached(text, text, mac, quint64(textSize), nonce,
                                       reinterpret_cast<const unsigned char *>(m_key.constData())) != 0)
        return std::nullopt;
    sealed.truncate(textSize);
    return sealed;
}

QCoro::Task<std::optional<QByteArray>> ValueProtector::readFromKeyring(bool *keyringAnswered)
{
    QKeychain::ReadPasswordJob job(kKeyringService);
    // The job lives on the coroutine frame; auto-delete would free it a second time.
    job.setAutoDelete(false);
    job.setKey(kKeyringEntry);
    job.start();
    // qCoro with a timeout gives an empty result when finished does not arrive in time.
    const auto finished = co_await qCoro(&job, &QKeychain::Job::finished, kKeyringTimeout);
    if (!finished) {
        *keyringAnswered = false;
        co_return std::nullopt;
    }
    *keyringAnswered = job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
    // An entry of the wrong size counts as absent, and loadKey may then write a new key over it.
    if (job.error() != QKeychain::NoError || job.binaryData().size() != qsizetype(crypto_secretbox_KEYBYTES))
        co_return std::nullopt;
    co_return job.binaryData();
}

QCoro::Task<bool> ValueProtector::writeToKeyring(const QByteArray &key)
{
    QKeychain::WritePasswordJob job(kKeyringService);
    job.setAutoDelete(false);
    job.setKey(kKeyringEntry);
    job.setBinaryData(key);
    job.start();
    const auto finished = co_await qCoro(&job, &QKeychain::Job::finished, kKeyringTimeout);
    co_return finished && job.error() == QKeychain::NoError;
}

std::optional<QByteArray> ValueProtector::readKeyFile() const
{
    QFile file(m_keyFile);
    // A missing or unreadable file gives nullopt and loadKey goes on to make a key.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray key = file.readAll();
    // A file of any length other than the key size is refused.
    if (key.size() != qsizetype(crypto_secretbox_KEYBYTES))
        return std::nullopt;
    return key;
}

bool ValueProtector::writeKeyFile(const QByteArray &key) const
{
    if (!QDir().mkpath(QFileInfo(m_keyFile).absolutePath()))
        return false;
    const QByteArray path = QFile::encodeName(m_keyFile);
    // 0600 applies only when the file is created here.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    // A short write or failed fsync counts as failure; the descriptor is closed either way.
    const bool ok = ::write(fd, key.constData(), size_t(key.size())) == key.size() && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
