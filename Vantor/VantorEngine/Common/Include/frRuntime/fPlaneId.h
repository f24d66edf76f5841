// The three axis planes a portal or a trigger plane lies in.
#pragma once

enum EFPlaneId : int {
  EFPLANEID_XZ = 0,  // normal (0, 1, 0); u along x, v along z
  EFPLANEID_XY = 1,  // normal (0, 0, -1); u along x, v along y
  EFPLANEID_ZY = 2,  // normal (1, 0, 0); u along z, v along y
  EFPLANEID_NONE = 3,
};
