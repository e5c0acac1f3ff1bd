#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// One stored value, to be read on any thread: taken from the store on the thread that owns it, it holds
// either the value's bytes (a small value, or a large one not yet in the file) or where its frame lies in
// the data file. read() then opens the file by itself, so a catalogue of tens of megabytes is read by the
// worker that decodes it. Should the store have replaced its file meanwhile (a compaction) or the frame
// no longer be there, read() fails with a reason and the caller asks the store again.
class StoredValueSource {
public:
    // Turns the stored bytes into the value (decrypts a protected one); nullopt when it cannot.
    using Unprotect = std::function<std::optional<QByteArray>(QByteArray stored)>;

    StoredValueSource() = default; // no value: reads as empty
    static StoredValueSource inMemory(QByteArray bytes);
    static StoredValueSource inFile(QString path, QByteArray key, qint64 frameOffset, qsizetype length,
                                    quint64 device, quint64 inode);

    bool isInFile() const { return m_frameOffset >= 0; }
    // Length of the stored bytes (before any decryption); 0 for no value.
    qsizetype storedSize() const { return isInFile() ? m_length : m_bytes.size(); }
    void setUnprotect(Unprotect unprotect) { m_unprotect = std::move(unprotect); }

    // The value; nullopt, with the reason in `error`, when the file no longer holds it or it cannot be
    // decrypted.
    std::optional<QByteArray> read(QString *error = nullptr) const;

private:
    std::optional<QByteArray> readStored(QString &why) const;

    QByteArray m_bytes;
    QString m_path;
    QByteArray m_key;
    qint64 m_frameOffset = -1;
    qsizetype m_length = 0;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    Unprotect m_unprotect;
};
