#include "Project/GameField/People.h"

CPeople* g_People = nullptr;
