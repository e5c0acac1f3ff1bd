#pragma once

// Switches the program's logging off: only warnings that a user must act on reach standard error.
// QT_LOGGING_RULES still turns categories back on for debugging.
void initRootLogger();
