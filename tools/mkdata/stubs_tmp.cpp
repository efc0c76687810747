/*
 * Answers every WriteSoundArchive call with true, ignoring its argument and writing nothing.
 */
#include "tools/mkdata/mkdata.h"




bool WriteSoundArchive(const std::string&){return true;}
