// The shell's own state, one per process like the module variables it stands for, and the outside
// services it calls by name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/object.h"
#include "shell/KyApplication.h"

namespace ky::shell {

struct State {
  std::string prog_en_cours;  // ProgEnCours
  std::string prog_reader;    // PrProg of Application
  bool closing = false;       // a close request was accepted
  KyApplication::MenuSource menu;
  KyApplication::MenuClick menu_click;
  ObjectRef edition;
  KyApplication::Messenger messenger;            // empty: the message box
  std::function<void()> install_anomaly_window;  // the anomaly window, at the start of a run
  bool unattended = false;    // the close request being handled has nobody to ask
  bool asking_close = false;  // a close request is being asked
  ObjectRef sysfile;          // empty: our system-file service
  ObjectRef dates;            // empty: our date service
};

State& TheState();

// The outside services.
ObjectRef SystemFiles();
ObjectRef Dates();
ObjectRef Records();  // KyDec.DllFic, else our record-file service

// Calls with arguments given by value.
Value Call(const ObjectRef& target, std::string_view name, std::vector<Value> args = {});

// The message box of the screen library (type, title, marked-up text, no focus, no delay).
std::string Message(const std::string& type, const std::string& title, const std::string& text);

// The main window, its entry surface, and a named control of the window (nullptr when absent).
ControlRef MainWindow();
ControlRef Surface();
ControlRef WindowControl(std::string_view name);

// The program dispatch of one turn for a choice that is neither a company program nor a
// shell program: the opening call, the module, the parameter reader, then AppelProg.
void DispatchProgram(KyApplication& app, const std::string& choice, const std::string& mod_app);

}  // namespace ky::shell
