/*
 * Turns off debug and info output for every logging category.
 */
#include "logger_setup.h"

#include <QLoggingCategory>

void initRootLogger()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n"));
}
