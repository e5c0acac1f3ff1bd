#pragma once

class QWindow;

// Brings the window back from the task bar and asks the window manager to put it in front.
void raiseWindow(QWindow &window);
