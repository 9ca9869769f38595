// A file manager's drag as X carries it, for the tests under Xvfb: one file offered to a
// window through the XDND messages themselves, with the actions a file manager may offer
// and Qt's own drags cannot (gThumb's browser offers Move and Ask alone, and proposes Move).
// It prints the action the target's last status took ("status copy") and the one the
// finished drop reports ("finished copy"), or "refused"; and as a file manager does, it
// deletes the file when the target says it was moved.
// Usage: ui_xdnd_source WINDOW FILE ACTION...   (WINDOW in decimal, as xdotool gives it;
// ACTION copy, move, link or ask, the first one proposed)
#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kXdndVersion = 5;
constexpr xcb_atom_t kNone = XCB_ATOM_NONE;
constexpr auto kPatience = std::chrono::seconds(20);  // for each answer of the target

xcb_connection_t* connection = nullptr;

xcb_atom_t Atom(const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : kNone;
}

struct Atoms {
  xcb_atom_t aware = Atom("XdndAware");
  xcb_atom_t enter = Atom("XdndEnter");
  xcb_atom_t position = Atom("XdndPosition");
  xcb_atom_t status = Atom("XdndStatus");
  xcb_atom_t leave = Atom("XdndLeave");
  xcb_atom_t drop = Atom("XdndDrop");
  xcb_atom_t finished = Atom("XdndFinished");
  xcb_atom_t selection = Atom("XdndSelection");
  xcb_atom_t action_list = Atom("XdndActionList");
  xcb_atom_t copy = Atom("XdndActionCopy");
  xcb_atom_t move = Atom("XdndActionMove");
  xcb_atom_t link = Atom("XdndActionLink");
  xcb_atom_t ask = Atom("XdndActionAsk");
  xcb_atom_t uri_list = Atom("text/uri-list");
  xcb_atom_t timestamp = Atom("LUMIKETT_TIMESTAMP");
};

const char* ActionName(const Atoms& atoms, xcb_atom_t action) {
  if (action == atoms.copy) return "copy";
  if (action == atoms.move) return "move";
  if (action == atoms.link) return "link";
  if (action == atoms.ask) return "ask";
  return "none";
}

// A file: URL of the path's bytes, each byte but the unreserved ones and '/' as %XX.
std::string FileUrl(const std::string& path) {
  std::string url = "file://";
  for (const char byte : path) {
    const auto code = static_cast<unsigned char>(byte);
    if (std::isalnum(code) != 0 || std::strchr("/-._~", byte) != nullptr) {
      url += byte;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", code);
      url += escaped;
    }
  }
  return url;
}

void Send(xcb_window_t to, xcb_atom_t type, const std::uint32_t (&data)[5]) {
  xcb_client_message_event_t message = {};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = to;
  message.type = type;
  std::memcpy(message.data.data32, data, sizeof data);
  xcb_send_event(connection, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
}

// The next event, or none once the patience has run out.
std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> NextEvent(std::chrono::steady_clock::time_point until) {
  for (;;) {
    if (xcb_generic_event_t* event = xcb_poll_for_event(connection)) return {event, &std::free};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0 || xcb_connection_has_error(connection) != 0) return {nullptr, &std::free};
    pollfd wait = {xcb_get_file_descriptor(connection), POLLIN, 0};
    poll(&wait, 1, static_cast<int>(left.count()));
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 4) return 2;
  const auto target = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 10));
  const std::string path = argv[2];
  int screen_number = 0;
  connection = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(connection) != 0) return 2;
  const Atoms atoms;
  std::vector<xcb_atom_t> actions;
  for (int i = 3; i < argc; ++i) {
    const std::string name = argv[i];
    actions.push_back(name == "copy"   ? atoms.copy
                      : name == "move" ? atoms.move
                      : name == "link" ? atoms.link
                                       : atoms.ask);
  }

  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screen_number; ++i) xcb_screen_next(&screens);
  const xcb_window_t root = screens.data->root;
  const xcb_window_t source = xcb_generate_id(connection);
  const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, source, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, source, atoms.action_list, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(actions.size()), actions.data());
  // A server time for the selection and the messages: the one of a change to our own window.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, source, atoms.timestamp, XCB_ATOM_STRING, 8, 0, "");
  xcb_flush(connection);
  xcb_timestamp_t time = XCB_CURRENT_TIME;
  auto until = std::chrono::steady_clock::now() + kPatience;
  while (time == XCB_CURRENT_TIME) {
    const auto event = NextEvent(until);
    if (!event) return 2;
    if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
      time = reinterpret_cast<xcb_property_notify_event_t*>(event.get())->time;
    }
  }
  xcb_set_selection_owner(connection, source, atoms.selection, time);

  // The middle of the target, where the drop lands, in the root's coordinates.
  const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, target), nullptr), &std::free);
  if (!geometry) return 2;
  const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> middle(
      xcb_translate_coordinates_reply(
          connection,
          xcb_translate_coordinates(connection, target, root, static_cast<std::int16_t>(geometry->width / 2),
                                    static_cast<std::int16_t>(geometry->height / 2)),
          nullptr),
      &std::free);
  if (!middle) return 2;
  const auto at = (static_cast<std::uint32_t>(middle->dst_x) << 16) | static_cast<std::uint16_t>(middle->dst_y);

  Send(target, atoms.enter, {source, static_cast<std::uint32_t>(kXdndVersion) << 24, atoms.uri_list, 0, 0});
  Send(target, atoms.position, {source, 0, at, time, actions.front()});

  const std::string uri_list = FileUrl(path) + "\r\n";
  xcb_atom_t taken = XCB_ATOM_NONE;
  bool dropped = false;
  until = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    const auto event = NextEvent(until);
    if (!event) {
      std::printf("%s\n", dropped ? "no finished drop" : "refused");
      return 1;
    }
    const int type = event->response_type & 0x7F;
    if (type == XCB_SELECTION_REQUEST) {
      // The target reads the list: the one format offered, or nothing.
      const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event.get());
      xcb_selection_notify_event_t answer = {};
      answer.response_type = XCB_SELECTION_NOTIFY;
      answer.time = request->time;
      answer.requestor = request->requestor;
      answer.selection = request->selection;
      answer.target = request->target;
      answer.property = XCB_ATOM_NONE;
      if (request->target == atoms.uri_list && request->property != XCB_ATOM_NONE) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property, atoms.uri_list, 8,
                            static_cast<std::uint32_t>(uri_list.size()), uri_list.data());
        answer.property = request->property;
      }
      xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                     reinterpret_cast<const char*>(&answer));
      xcb_flush(connection);
      continue;
    }
    if (type != XCB_CLIENT_MESSAGE) continue;
    const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event.get());
    const std::uint32_t* data = message->data.data32;
    if (message->type == atoms.status && !dropped) {
      const bool accepted = (data[1] & 1) != 0;
      taken = accepted ? data[4] : kNone;
      std::printf("status %s\n", ActionName(atoms, taken));
      std::fflush(stdout);
      if (!accepted) {
        Send(target, atoms.leave, {source, 0, 0, 0, 0});
        std::printf("refused\n");
        return 1;
      }
      Send(target, atoms.drop, {source, 0, time, 0, 0});
      dropped = true;
    } else if (message->type == atoms.finished) {
      const xcb_atom_t done = (data[1] & 1) != 0 ? data[2] : kNone;
      std::printf("finished %s\n", ActionName(atoms, done));
      std::fflush(stdout);
      // What a file manager does with a file the target says it moved, by its last status
      // (as one that reads no more of the finished drop) or by the drop's end.
      if (taken == atoms.move || done == atoms.move) unlink(path.c_str());
      return 0;
    }
  }
}
