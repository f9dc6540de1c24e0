// The message box as a stand-in: every message noted, as "type|title|text" and field by field,
// each answered from a script, "Ok" once the script is used up.
#pragma once

#include <deque>
#include <span>
#include <string>
#include <vector>

#include "platform/base/object.h"

namespace ky::testing {

struct NotedMessage {
  std::string type, title, text, focus;
};

class NotedMessages : public Object {
 public:
  std::string_view ClassName() const override { return "KyMessage"; }
  std::vector<std::string> shown;   // "type|title|text"
  std::vector<NotedMessage> noted;  // the same, with the button given the focus
  std::deque<std::string> answers;

 protected:
  const MemberTable& Members() const override {
    static const MemberTable table = [] {
      MemberTable m;
      m.Method<NotedMessages>("Message", [](NotedMessages& f, std::span<Value> a) {
        f.shown.push_back(AsText(a[0]) + "|" + AsText(a[1]) + "|" + AsText(a[2]));
        f.noted.push_back({AsText(a[0]), AsText(a[1]), AsText(a[2]),
                           a.size() > 3 ? AsText(a[3]) : std::string()});
        std::string answer = "Ok";
        if (!f.answers.empty()) {
          answer = f.answers.front();
          f.answers.pop_front();
        }
        return Value(answer);
      });
      return m;
    }();
    return table;
  }
};

}  // namespace ky::testing
