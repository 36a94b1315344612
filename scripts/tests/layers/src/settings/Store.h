#pragma once
#include "platform/Registry.h"
#include "app/Shell.h"
