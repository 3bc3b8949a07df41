// Climbing out of the folder dodges the check: refused wherever it stands.
#include "../mainwindow/MainWindow.h"
