// The exit statuses of the program's commands: 0 success, 1 the card or the operation
// failed, 2 a command line that is not understood, 3 a recording whose output was
// closed by its reader (| head) before it ended.
#pragma once

inline constexpr int kUspech = 0;
inline constexpr int kSelhani = 1;
inline constexpr int kChybaRadky = 2;
inline constexpr int kVystupUzavren = 3;
