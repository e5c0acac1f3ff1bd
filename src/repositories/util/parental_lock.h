#pragma once

#include <QString>

class StorageRepository;

// The parental PIN. It stays in C++: screens ask whether a typed PIN is right, never for the PIN itself.
class ParentalLock {
public:
    // The lock as it stood when taken: a PIN dialog checks against the code it opened with.
    class Key {
    public:
        bool verify(const QString &pin) const { return pin == m_code; }
        // The most characters a PIN field takes: the PIN's length, at least 4.
        int pinFieldLength() const;

    private:
        friend class ParentalLock;
        explicit Key(QString code) : m_code(std::move(code)) {}
        QString m_code;
    };

    explicit ParentalLock(StorageRepository &storage) : m_storage(storage) {}

    // Used while no "lock-code" is stored.
    void setDefaultCode(QString code) { m_defaultCode = std::move(code); }

    // The stored "lock-code", or the installation's default when none is stored. For C++ checks only.
    QString code() const;
    Key key() const { return Key(code()); }
    bool verify(const QString &pin) const { return key().verify(pin); }
    int pinFieldLength() const { return key().pinFieldLength(); }

private:
    StorageRepository &m_storage;
    QString m_defaultCode = QStringLiteral("2749");
};
