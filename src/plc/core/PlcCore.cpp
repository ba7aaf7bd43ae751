// Filled by the subsystem's core units as they are built.
