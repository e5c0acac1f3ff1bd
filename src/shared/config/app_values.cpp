/*
 * One AppValues per process, built on first use and kept thereafter.
 */
#include "shared/config/app_values.h"

AppValues &appValues()
{
    static AppValues values;
    return values;
}
