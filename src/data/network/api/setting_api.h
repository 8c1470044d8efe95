#pragma once

// Store settings travel through StoreApi::updateSetting; this class has no operation of its
// own and exists so that the settings feature has its place in the object graph.
class SettingApi { };
