// The texts the operations put into the status box, exactly as shown.
#pragma once

namespace tecset {

inline constexpr char kStatusOpenOk[] = "OPEN OK";
inline constexpr char kStatusOpenFail[] = "OPEN FAIL";
inline constexpr char kStatusTesting[] = "TESTING PLEASE WAIT";
inline constexpr char kStatusPleaseWait[] = "Please Wait!!!";
inline constexpr char kStatusCommError[] = "COMM ERROR!!!";
// Six blanks: as long as "COMM ERROR!!!", so it covers it entirely.
inline constexpr char kStatusCommOk[] = "COMM OK      ";
inline constexpr char kStatusNoErrors[] = "NO ERRORS!!!";
inline constexpr char kStatusErrorsFormat[] = "ERRORS=%6x";

}  // namespace tecset
