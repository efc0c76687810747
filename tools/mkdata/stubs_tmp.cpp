#include "tools/mkdata/mkdata.h"

Sheet MakeDesktop(){return Sheet(4,4);}
Sheet MakeFontSheet(){return Sheet(4,4);}
Sheet MakeLogo(){return Sheet(4,4);}
bool WriteSoundArchive(const std::string&){return true;}
