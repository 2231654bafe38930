#pragma once
// Every form the program registers, by the name under which the registry knows it. Both the side
// that registers a form and every side that shows, unloads or releases it use these constants.
namespace kv::form {

// Application frame
inline constexpr const char* frmLaunch = "frmLaunch";
inline constexpr const char* Uvod = "Uvod";
inline constexpr const char* Vysvedcenie = "Vysvedcenie";
inline constexpr const char* Hodiny = "Hodiny";

// Exercises
inline constexpr const char* Delenie = "Delenie";
inline constexpr const char* Hadanka = "Hadanka";
inline constexpr const char* Nasobilka = "Nasobilka";
inline constexpr const char* Mala = "Mala";
inline constexpr const char* Velka = "Velka";
inline constexpr const char* Velkecisla = "Velkecisla";
inline constexpr const char* Zatvorky = "Zatvorky";

// Games
inline constexpr const char* frmTumblix = "frmTumblix";           // falling blocks
inline constexpr const char* frmOptions = "frmOptions";           // falling blocks' options dialog
inline constexpr const char* frmStartUp = "frmStartUp";           // football start window
inline constexpr const char* frmSelectPlayer = "frmSelectPlayer"; // football opponent choice
inline constexpr const char* frmPlayer1 = "frmPlayer1";           // football, child against computer
inline constexpr const char* frmPlayer2 = "frmPlayer2";           // football, two players
inline constexpr const char* Piskorky = "Piskorky";               // noughts and crosses
inline constexpr const char* frmPuzzle = "frmPuzzle";             // sliding puzzle
inline constexpr const char* Bludisko = "Bludisko";               // maze
inline constexpr const char* Klavir = "Klavir";                   // piano

} // namespace kv::form
