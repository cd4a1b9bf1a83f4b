#pragma once

// The user-defaults keys of the stored session, all holding text. Login writes the technician's
// keys, the push subscription "Player_ID", the dashboard the two client ids; the three logouts
// write "no" under "loggedin" and "isfirsttime". No key is ever removed by a logout.

namespace SessionKey {

inline constexpr const char* loggedin = "loggedin";                   // "YES" signed in, "no" after logout
inline constexpr const char* isfirsttime = "isfirsttime";             // only ever "no"
inline constexpr const char* techUserId = "Tech_USER_ID";             // sent as tech_id
inline constexpr const char* userName = "User_Name";                  // first name, a space, last name
inline constexpr const char* techContact = "Tech_Contact";            // the technician's phone
inline constexpr const char* deviceId = "device_id";                  // from the login reply
inline constexpr const char* playerId = "Player_ID";                  // the push device identifier
inline constexpr const char* clientId = "Client_ID";                  // client of the row being acted on
inline constexpr const char* selectedClientId = "selected_ClientID";  // client of the row last opened
inline constexpr const char* tavuLaboratories = "Tavu_Laboratories";  // the side menu's user image
// The link of the technician's picture from the last sign-in, so the dashboard a signed-in start
// opens shows the picture as the one login pushes does.
inline constexpr const char* techImage = "Tech_Image";

// What "loggedin" holds while signed in, and after a logout.
inline constexpr const char* loggedInYes = "YES";
inline constexpr const char* loggedOutNo = "no";

}  // namespace SessionKey
