// Filled by the subsystem's own units as they are built.
