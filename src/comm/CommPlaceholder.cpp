// Filled by the link units as they are built.
