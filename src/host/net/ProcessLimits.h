#pragma once

// Raises the soft limit of open files to the hard limit, so that many idle PMS connections do not
// starve the server of descriptors. Failure leaves the limit as it was.
void RaiseOpenFileLimit();
