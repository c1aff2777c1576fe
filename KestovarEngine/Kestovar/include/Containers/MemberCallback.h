#pragma once

#include "Containers/Callback.h"
