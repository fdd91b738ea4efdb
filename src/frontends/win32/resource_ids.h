#pragma once

// The program's resources, named by number in vantoli.rc and in the code that loads them.
#define IDI_VANTOLI 1
#define IDB_SPLASH 101
