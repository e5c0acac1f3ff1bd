#include "repositories/storage/value_protector.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <qt6keychain/keychain.h>
#include <sodium.h>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcProtection, "mirelo.storage.protection")

namespace {

const QString kPrefix = QStringLiteral("mirelo-sealed:v1:");
const QString kKeyringService = QStringLiteral("Mirelo");
const QString kKeyringEntry = QStringLiteral("store-protection-key");
constexpr auto kKeyringTimeout = std::chrono::seconds(5);

bool sodiumReady()
{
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
    if (hasKey())
        co_return true;
    if (!sodiumReady())
        co_return false;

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
        if (!keyringAnswered)
            qCWarning(lcProtection).noquote() << "no keyring answered; stored secrets use the key file" << m_keyFile;
        co_return true;
    }

    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    if (keyringAnswered && co_await writeToKeyring(key)) {
        m_key = key;
        m_keySource = QStringLiteral("keyring");
        co_return true;
    }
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
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(message.constData()),
                          quint64(message.size()), nonce, reinterpret_cast<const unsigned char *>(m_key.constData()));
    return kPrefix + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> ValueProtector::unprotect(const QString &stored) const
{
    if (!isProtected(stored))
        return stored;
    const std::optional<QByteArray> plain = open(stored.mid(kPrefix.size()).toLatin1());
    return plain ? std::optional<QString>(QString::fromUtf8(*plain)) : std::nullopt;
}

std::optional<QByteArray> ValueProtector::unprotectBytes(const QByteArray &stored) const
{
    const QByteArray prefix = kPrefix.toLatin1();
    if (!stored.startsWith(prefix))
        return stored;
    return open(QByteArrayView(stored).sliced(prefix.size()));
}

std::optional<QByteArray> ValueProtector::open(QByteArrayView base64) const
{
    if (!hasKey())
        return std::nullopt;
    const auto result =
        QByteArray::fromBase64Encoding(base64.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray *decoded = result ? &*result : nullptr;
    if (!decoded || decoded->size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(decoded->constData());
    const auto *cipher = nonce + crypto_secretbox_NONCEBYTES;
    const qsizetype cipherSize = decoded->size() - crypto_secretbox_NONCEBYTES;
    QByteArray plain(cipherSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), cipher, quint64(cipherSize), nonce,
                                   reinterpret_cast<const unsigned char *>(m_key.constData())) != 0)
        return std::nullopt;
    return plain;
}

QCoro::Task<std::optional<QByteArray>> ValueProtector::readFromKeyring(bool *keyringAnswered)
{
    QKeychain::ReadPasswordJob job(kKeyringService);
    job.setAutoDelete(false);
    job.setKey(kKeyringEntry);
    job.start();
    const auto finished = co_await qCoro(&job, &QKeychain::Job::finished, kKeyringTimeout);
    if (!finished) {
        *keyringAnswered = false;
        co_return std::nullopt;
    }
    *keyringAnswered = job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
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
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray key = file.readAll();
    if (key.size() != qsizetype(crypto_secretbox_KEYBYTES))
        return std::nullopt;
    return key;
}

bool ValueProtector::writeKeyFile(const QByteArray &key) const
{
    if (!QDir().mkpath(QFileInfo(m_keyFile).absolutePath()))
        return false;
    const QByteArray path = QFile::encodeName(m_keyFile);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    const bool ok = ::write(fd, key.constData(), size_t(key.size())) == key.size() && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
