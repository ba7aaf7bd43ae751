#pragma once
// The link's windows register with the link core: "Error Detected" answers its error
// question, "Data Transfer" shows the transfers' progress, "Scan Results" the drive scan.

struct TLinkServices;

// Fills the windows' part of the link services (the composition root installs them).
void RegisterCommWindows(TLinkServices &services);
