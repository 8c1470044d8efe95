#pragma once

// The settings of this device (language, theme, the receipt printer chosen here) are read
// and written through DeviceSettings; the repository layer knows it under this name.

#include "domain/repositories/device_settings.h"

using SettingRepository = DeviceSettings;
