#pragma once

// Registers the value types that queued signals carry between the instrument workers and the
// GUI thread. Call once on the GUI thread before any worker starts; calling again is harmless.
namespace CrossThreadTypes
{
void registerAll();
}
