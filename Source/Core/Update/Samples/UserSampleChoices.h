#pragma once

// The stored sample choices are read and written in Core/Database; this name
// stays for the window, which includes it from here.

#include "Core/Database/UserSampleChoices.h"
