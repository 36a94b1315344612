#include "update/Manager.h"
#include "settings/Store.h"
#include "player/Bridge.h"
#include "services/Demo_win.h"
