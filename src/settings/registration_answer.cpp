/*
 * Maps a link library registration answer to what the player shows and returns. A table row per
 * answer code holds the message and record code for each kind of registration, and one further row
 * covers unlisted codes. MapRegistrationAnswer takes the row and then sets the result by kind, by
 * a refused password and by silence.
 */
#include "settings/registration_answer.h"

#include "settings/setup_resource_ids.h"

namespace tlx::settings {
namespace {

// The settings library, and the settings interface within it.
constexpr int kModule = 4;
constexpr int kClass = 4;

// Results returned by an automatic registration.
constexpr int kAutomaticFailed = 2;
constexpr int kAutomaticRefused = 6;
constexpr int kAutomaticSilent = 7;
// The single result a manual registration returns after its message.
constexpr int kManualFailed = 1;

// The link library's answers the callers treat apart.
constexpr int kDuplicated = -10;
constexpr int kDenied = -6;
constexpr int kNoConnection = -5;
constexpr int kNotSent = -4;

// One answer's message and record code for each kind; a message of 0 means none.
struct Row {
  int answer;
  UINT automaticMessage;
  int automaticCode;
  UINT manualMessage;
  int manualCode;
};

// Searched in order, and each answer appears once; -8 and -7 share the same outcome.
constexpr Row kRows[] = {
    {-12, kRegistrationDisabledMessageId, 31, kRegistrationDisabledMessageId, 22},
    {kDuplicated, kAlreadyRegisteredMessageId, 33, kAlreadyRegisteredMessageId, 19},
    {-9, kTooManyPlayersMessageId, 30, kTooManyPlayersMessageId, 21},
    {-8, kNotAcceptedMessageId, 32, kNotAcceptedMessageId, 23},
    {-7, kNotAcceptedMessageId, 32, kNotAcceptedMessageId, 23},
    {kDenied, 0, 0, kWrongPasswordMessageId, 20},
    {kNoConnection, kNoBaseStationMessageId, 33, kNoBaseStationMessageId, 20},
    {kNotSent, kNoBaseStationMessageId, 33, kNoBaseStationMessageId, 20},
    {-3, kRegistrationFailedMessageId, 33, kNoBaseStationMessageId, 20},
};
// Every other answer.
constexpr Row kOther{0, kRegistrationFailedMessageId, 33, kRegistrationFailedMessageId, 24};

// Answers not in the table, including any positive one, get kOther.
const Row& RowOf(int answer) {
  for (const Row& row : kRows) {
    if (row.answer == answer) return row;
  }
  return kOther;
}

}  // namespace

RegistrationAnswer MapRegistrationAnswer(int answer, RegistrationKind kind, bool silent) {
  RegistrationAnswer mapped;
  // 0 means registered: no message, no record code and result 0.
  if (answer == 0) return mapped;
  const Row& row = RowOf(answer);
  // A duplicate asks for the capabilities to be read again, whatever the kind.
  mapped.refreshFirst = answer == kDuplicated;
  if (kind == RegistrationKind::kManual) {
    mapped.message = row.manualMessage;
    mapped.errorCode = row.manualCode;
    mapped.result = kManualFailed;
  } else if (answer == kDenied) {
    // The easy password was refused: nothing to tell the user.
    mapped.result = kAutomaticRefused;
  } else if (silent && (answer == kNoConnection || answer == kNotSent)) {
    // For example, -5 in an automatic registration with silent set gives result 7 and no message.
    // Without silent it gives kNoBaseStationMessageId, code 33 and result 2.
    mapped.result = kAutomaticSilent;
  } else {
    mapped.message = row.automaticMessage;
    mapped.errorCode = row.automaticCode;
    mapped.result = kAutomaticFailed;
  }
  return mapped;
}

CTlxPcCmnErrInfo RegistrationRecord(int line, const RegistrationAnswer& mapped, int answer) {
  // The raw answer goes into the record as its last value.
  return CTlxPcCmnErrInfo(kModule, kClass, line, mapped.errorCode, answer);
}

}  // namespace tlx::settings
