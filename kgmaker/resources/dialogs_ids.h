// Resource ids of the dialogs and movie information.
#ifndef KGMAKER_DIALOGS_IDS_H
#define KGMAKER_DIALOGS_IDS_H

#endif
