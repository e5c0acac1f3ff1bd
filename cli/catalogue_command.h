#pragma once

#include <QStringList>

// mirelo-cli catalogue SERVER USER  (the password on standard input)
int runCatalogueCommand(const QStringList &args);
