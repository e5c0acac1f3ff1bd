#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

// Encrypts the stored values that carry secrets (the parental PIN, provider accounts) with a key of the
// user's: kept in the desktop keyring, or, when no keyring answers, in a key file of mode 0600 in the
// configuration folder (never beside the stores).
class ValueProtector {
public:
    // `keyFile`: where the key lives when no keyring answers.
    explicit ValueProtector(QString keyFile = defaultKeyFile());

    static QString defaultKeyFile();

    // Reads the key, creating one on first use. Without it protect() and unprotect() refuse to work.
    QCoro::Task<bool> loadKey();
    bool hasKey() const { return !m_key.isEmpty(); }

    // Text form of a protected value: a prefix, then Base64 of nonce and ciphertext.
    static bool isProtected(const QString &stored);
    QString protect(const QString &plain) const;
    // A plain value (left by an earlier installation) comes back unchanged; a protected one decrypted;
    // nullopt when it cannot be decrypted (the key was lost or the text is damaged).
    std::optional<QString> unprotect(const QString &stored) const;
    // The same on the stored UTF-8, sparing a large value (a saved playlist) two conversions. Decoded and
    // decrypted in `stored`'s own bytes when nothing else shares them.
    std::optional<QByteArray> unprotectBytes(QByteArray stored) const;

    QString keySource() const { return m_keySource; } // "keyring" or the key file's path

private:
    QCoro::Task<std::optional<QByteArray>> readFromKeyring(bool *keyringAnswered);
    QCoro::Task<bool> writeToKeyring(const QByteArray &key);
    std::optional<QByteArray> readKeyFile() const;
    // Base64 of nonce and ciphertext, from `from` on in `sealed` -> the plain bytes, in sealed's own memory.
    std::optional<QByteArray> open(QByteArray sealed, qsizetype from) const;
    bool writeKeyFile(const QByteArray &key) const;

    QString m_keyFile;
    QByteArray m_key;
    QString m_keySource;
};
