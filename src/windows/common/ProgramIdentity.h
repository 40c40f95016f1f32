#pragma once

class QIcon;

// The application icon in every size it was drawn in.
QIcon programIcon();

// Names the running application: its name, its version, its desktop file name (by which the task
// bar matches the program's windows to its menu entry and icon) and the icon of its windows.
void applyProgramIdentity();
