// Resource ids of the application shell and control panel.
#ifndef KGMAKER_SHELL_IDS_H
#define KGMAKER_SHELL_IDS_H

// The movie document type: its template string.
#define IDR_MOVIETYPE 2

#endif
