// vantor-data's image commands:
//   to-png IN OUT.png    a VXP1, BMP or TGA image, read by the engine's loader
//   to-vxp IN.png OUT.vxp  a 24-bit zlib VXP1 (transparent pixels become the
//                          colour key 128, 0, 168)
//   sprites OUT.png [DATA_PARENT]  every sprite the game cuts, drawn by the
//                          engine on a checkerboard with its id
#pragma once

// argv[0] is the command name; -1 when it is not one of these, otherwise the
// exit status (0 done, 1 failed with one line on standard error, 2 usage).
int VantorDataImageCommand(int argc, char** argv);
