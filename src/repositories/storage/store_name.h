#pragma once

#include <QString>

namespace store_name {

inline const QString kDataExtension = QStringLiteral(".store");
inline const QString kCompactionExtension = QStringLiteral(".storec");
inline const QString kLockExtension = QStringLiteral(".lock");
// Appended to the data file's name for the copy of a damaged store kept before it is repaired.
inline const QString kDamagedCopySuffix = QStringLiteral(".damaged");

// The file name (without extension) of the store called `name`: lower-cased, and every byte of its
// UTF-8 form other than an ASCII letter, digit, "-" or "_" written as "%xx", so that no name can
// reach outside the store folder ("../x" becomes "%2e%2e%2fx").
QString fileBaseName(const QString &name);

} // namespace store_name
