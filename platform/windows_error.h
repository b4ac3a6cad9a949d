#pragma once

// The errno value that says what a Windows error code says (ENOENT for
// ERROR_FILE_NOT_FOUND, EACCES for ERROR_ACCESS_DENIED, ...), so that the
// programs word a failure alike on every platform; EIO for the rest.
int errnoOfWindowsError(unsigned long error);
