#include "shell/app.h"

CKGApp::CKGApp() = default;

CKGApp::~CKGApp() = default;

CKGApp* GetKGApp() { return dynamic_cast<CKGApp*>(AfxGetApp()); }
