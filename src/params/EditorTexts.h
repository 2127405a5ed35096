#pragma once
// Texts of the parameter editor and the power tuning dialog, exactly as the user sees them.

namespace servoprog::editor_text {

// Value label prefixes; each label shows its prefix directly followed by the value.
inline constexpr const char* kTravelLeft = "Travel Range L: ";
inline constexpr const char* kTravelRight = "Travel Range R: ";
inline constexpr const char* kNeutral = "Servo Neutral: ";
inline constexpr const char* kPwmPower = "PWM Power: ";
inline constexpr const char* kDamping = "Damping Factor: ";
inline constexpr const char* kSensitivity = "Sensitivity: ";
inline constexpr const char* kProPtl = "ProPTL: ";
inline constexpr const char* kPercentSuffix = " %";
inline constexpr const char* kSecondsSuffix = " s";

// Static captions of page one.
inline constexpr const char* kLevel1 = "Level 1: ";
inline constexpr const char* kLevel2 = "Level 2: ";
inline constexpr const char* kLevel3 = "Level 3: ";
inline constexpr const char* kOtp = "OTP";
inline constexpr const char* kOcp = "OCP";
inline constexpr const char* kSoftStart = "Soft Start";

// Check box captions.
inline constexpr const char* kFutabaSr = "FUTABA SR";
inline constexpr const char* kSanwaSr = "SANWA SR";
inline constexpr const char* kFutabaUr = "FUTABA UR";
inline constexpr const char* kInversion = "Inversion";

// Soft start level list: "  Level 1" .. "  Level 10", then "  Level  11".
inline constexpr const char* kLevelEntryPrefix = "  Level ";
inline constexpr const char* kLevel11Entry = "  Level  11";

// Signal-loss list as created; the decoders of Pavo and Quill append the third entry without
// the leading blanks when an Orin decode has removed it.
inline constexpr const char* kRelease = "  Release";
inline constexpr const char* kKeepPosition = "  Keep Position";
inline constexpr const char* kGoNeutral = "  Go Neutral Position";
inline constexpr const char* kGoNeutralAppended = "Go Neutral Position";

// Display formats of the number edits.
inline constexpr const char* kPercentFormat = "0.0 %";
inline constexpr const char* kTimeFormat = "0.0 S";
inline constexpr const char* kTemperatureFormat = "0 C";
inline constexpr const char* kCurrentFormat = "0.0 A";

// Debug traces of the short-pulse rules (debug output, never the log).
inline constexpr const char* kTraceFutabaSr = "ck nb on change";
inline constexpr const char* kTraceSanwaSr = "ck ssr on change";
inline constexpr const char* kTraceFutabaUr = "ck UR on change";

// Power tuning dialog.
inline constexpr const char* kMinPowerCaption = "MinPower:";
inline constexpr const char* kSysAmpCaption = "SysAmp:";
inline constexpr const char* kMinPowerPrefix = "MinPower:  ";
inline constexpr const char* kSysAmpPrefix = "SysAmp:  ";
inline constexpr const char* kOk = "OK";

// Whose values the pages show, when they are not the present servo's.
inline constexpr const char* kValuesOf = "These settings were read from ";
inline constexpr const char* kNoLongerInTheCard = ", which is no longer in the card.";
inline constexpr const char* kServoWithoutSettings = "The servo in the card has no settings to show.";
inline constexpr const char* kTheseWereReadFrom = " These were read from ";

// How many settings a write would change (after the count).
inline constexpr const char* kOneSettingWillChange = " setting will change";
inline constexpr const char* kSettingsWillChange = " settings will change";

}  // namespace servoprog::editor_text
