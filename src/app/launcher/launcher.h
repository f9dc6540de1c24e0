// What the suite's two launchers share: the terminal taken, a second instance on the same
// program directory refused, the program directory prepared (its folders and the menu files the
// application ships), --data kept in the system parameters, and the application's public class
// started with a launcher application object and a launch form.
//
//   <program> [--data DIR] [--prog DIR]
//
// The program directory holds "Menu/" (the menu files and the logo), "Fich/" (the system
// parameters KYWin.dat) and "Aide/"; the launcher stands in "<prog>/bin", so that the program
// directory is its parent as the shell expects. --data sets the files directory of the system
// parameters (the companies' data), kept in KYWin.dat for the next runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/value.h"

namespace ky {

struct Lanceur {
  std::string programme;  // the executable's name: "quorvane-cg"
  std::string titre;      // the application's title (CP1252): "Quorvane - Comptabilité Générale"
  std::string aide;       // one line said by --help
  std::vector<std::string> menus;  // files of Menu/ the application ships ("Cg.Men", "Cg.txt")
  // Starts the application's public class with the launcher's application object and form;
  // returns when the user leaves the application.
  std::function<void(const ObjectRef& app_exe, const ObjectRef& form)> demarre;
};

// The exit status of a second instance on the same program directory, refused after its message.
inline constexpr int kSecondInstanceStatus = 3;

// The whole run of a launcher; the exit status of the process: 0 for a normal end, 1 for a
// failure at start-up, 2 for a wrong argument, kSecondInstanceStatus, or 128 + the signal that
// ended the run.
int Lance(const Lanceur& l, int argc, char** argv);

}  // namespace ky
