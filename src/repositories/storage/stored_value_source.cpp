/*
 * Reads one stored value, either from bytes held in the object or by opening the data file by path
 * on the calling thread and reading the frame at the recorded offset. read() wraps readStored()
 * and then runs the optional unprotect step. It builds a single error message from whichever step
 * failed.
 */
#include "repositories/storage/stored_value_source.h"

#include "repositories/storage/value_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

StoredValueSource StoredValueSource::inMemory(QByteArray bytes)
{
    StoredValueSource source;
    source.m_bytes = std::move(bytes);
    return source;
}

StoredValueSource StoredValueSource::inFile(QString path, QByteArray key, qint64 frameOffset, qsizetype length,
                                            quint64 device, quint64 inode)
{
    StoredValueSource source;
    source.m_path = std::move(path);
    source.m_key = std::move(key);
    source.m_frameOffset = frameOffset;
    source.m_length = length;
    source.m_device = device;
    source.m_inode = inode;
    return source;
}

std::optional<QByteArray> StoredValueSource::readStored(QString &why) const
{
    // A source without a frame offset returns its bytes, which are empty for a default-constructed
    // one.
    if (!isInFile())
        return m_bytes;
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    // The same offset in a compacted file may hold another frame, or by chance this one: either way the
    // place was taken in the old file, so a new file is not read at all.
    struct stat st {};
    std::optional<QByteArray> bytes;
    // The file is identified by device and inode. A compaction renames a new file into the same
    // path, which gives it a new inode, so a mismatch stops the read before the old offset is
    // used. A device of 0 means the identity was unknown when the source was made, and such a
    // source never reads.
    if (::fstat(fd, &st) != 0)
        why = QString::fromLocal8Bit(std::strerror(errno));
    else if (m_device == 0 || quint64(st.st_dev) != m_device || quint64(st.st_ino) != m_inode)
        why = QStringLiteral("the store replaced its file since");
    else
        bytes = readValueFrame(fd, m_frameOffset, m_key, m_length, why);
    ::close(fd);
    return bytes;
}

std::optional<QByteArray> StoredValueSource::read(QString *error) const
{
    QString why;
    std::optional<QByteArray> stored = readStored(why);
    // Empty stored bytes skip unprotect and read as an empty value.
    if (stored && m_unprotect && !stored->isEmpty()) {
        stored = m_unprotect(*std::move(stored));
        if (!stored)
            why = QStringLiteral("it cannot be decrypted");
    }
    if (!stored && error)
        *error = QStringLiteral("the stored value \"%1\" cannot be read: %2").arg(QString::fromUtf8(m_key), why);
    return stored;
}
