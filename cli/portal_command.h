#pragma once

#include <QStringList>

// mirelo-cli portal encode TEXT | portal decode TEXT: the portal payload scrambler ("-": standard input).
int runPortalCommand(const QStringList &args);
