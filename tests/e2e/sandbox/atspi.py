#!/usr/bin/python3
"""Looks at the accessibility tree of the session (run inside a sandbox).

  atspi.py window TITLE [--timeout S]   an application has a top-level window named TITLE
  atspi.py name TEXT [--timeout S]      some accessible object's name or description is TEXT
  atspi.py dump [--timeout S]           prints the tree, for debugging
  atspi.py browser shown|hidden [--timeout S]
                                        some web page is (or none is) shown in a browser
  atspi.py tree                         prints "<depth> <role> | <name>" for every node
  atspi.py press NAME [--timeout S]     presses the button named NAME (its first action)
  atspi.py gone TEXT [--timeout S]      no accessible object's name or description is TEXT
  atspi.py announcements --timeout S    prints "ready", then the text of every notification shown and
                                        the new name of every alert renamed, one a line, until the timeout

Exits 0 when found, 1 when not found within the timeout, 2 on a usage error.
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

MAX_NODES = 20000
MAX_DEPTH = 64


def walk(node, depth=0, budget=None):
    """Yields (depth, node) over the tree, bounded in depth and size."""
    if budget is None:
        budget = [MAX_NODES]
    if node is None or depth > MAX_DEPTH or budget[0] <= 0:
        return
    budget[0] -= 1
    yield depth, node
    try:
        count = node.get_child_count()
    except Exception:
        return
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except Exception:
            continue
        yield from walk(child, depth + 1, budget)


def texts(node):
    out = []
    for getter in (node.get_name, node.get_description):
        try:
            value = getter()
        except Exception:
            value = None
        if value:
            out.append(value)
    # A page's text (a live region's, for one) is content, not a name.
    try:
        text = node.get_text_iface()
        if text is not None:
            value = text.get_text(0, min(text.get_character_count(), 2000))
            if value and value not in out:
                out.append(value)
    except Exception:
        pass
    return out


def find_window(title):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None:
            continue
        for j in range(app.get_child_count()):
            window = app.get_child_at_index(j)
            if window is not None and window.get_name() == title:
                return True
    return False


def find_name(text):
    return any(text in texts(node) for _, node in walk(Atspi.get_desktop(0)))


def press(name):
    for _, node in walk(Atspi.get_desktop(0)):
        try:
            if node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() == name:
                return node.get_action_iface().do_action(0)
        except Exception:
            continue
    return False


def dump():
    for depth, node in walk(Atspi.get_desktop(0)):
        try:
            role = node.get_role_name()
        except Exception:
            role = "?"
        print("  " * depth + role + " " + " | ".join(repr(t) for t in texts(node)))
    return True


def browser_shown():
    """Some web page is shown: the container the browser puts its web view in is showing.

    The web view is the nearest named node above the page's document, seen from the top (the
    document's own parent chain runs through the web process); the runner hides the view's
    container while the app covers the browser, and the view's own state does not say so.
    """
    def visit(node, path, budget):
        if node is None or len(path) > MAX_DEPTH or budget[0] <= 0:
            return False
        budget[0] -= 1
        try:
            if node.get_role() == Atspi.Role.DOCUMENT_WEB:
                named = [i for i, above in enumerate(path) if above.get_name()]
                if named and named[-1] > 0:
                    holder = path[named[-1] - 1]
                    return holder.get_state_set().contains(Atspi.StateType.SHOWING)
                return False
            count = node.get_child_count()
        except Exception:
            return False
        for i in range(count):
            try:
                child = node.get_child_at_index(i)
            except Exception:
                continue
            if visit(child, path + [node], budget):
                return True
        return False

    return visit(Atspi.get_desktop(0), [], [MAX_NODES])


def tree():
    """One node a line: its depth, role and name, for tests that check the tree's shape."""
    for depth, node in walk(Atspi.get_desktop(0)):
        try:
            role = node.get_role_name()
            name = node.get_name() or ""
        except Exception:
            continue
        print("%d %s | %s" % (depth, role, name.replace("\n", " ")))
    return True


def announcements(timeout):
    """Prints what notification and alert nodes say: how an application speaks to the screen reader.

    A notification says its text when it is shown (what a screen reader speaks; its name may change
    before, while it is hidden); an alert when its name changes. Each text is read from the event itself where it carries it, so a node gone since
    still counts.
    """
    from gi.repository import GLib

    def on_name(event):
        try:
            if event.source.get_role() == Atspi.Role.ALERT:
                name = event.any_data if isinstance(event.any_data, str) else event.source.get_name()
                if name:
                    print(name, flush=True)
        except Exception:  # the sender may be gone
            pass

    def on_showing(event):
        if event.detail1 != 1:
            return
        try:
            if event.source.get_role() == Atspi.Role.NOTIFICATION:
                text = " ".join(texts(event.source)[:1])
                if text:
                    print(text, flush=True)
        except Exception:
            pass

    name_listener = Atspi.EventListener.new(on_name)
    name_listener.register("object:property-change:accessible-name")
    showing_listener = Atspi.EventListener.new(on_showing)
    showing_listener.register("object:state-changed:showing")
    # Applications report only the nodes a client has seen: look at every tree once.
    for _ in walk(Atspi.get_desktop(0)):
        pass
    print("ready", flush=True)
    GLib.timeout_add(int(timeout * 1000), lambda: Atspi.event_quit() and False)
    Atspi.event_main()
    return True


def main(argv):
    args = argv[1:]
    timeout = 0.0
    if "--timeout" in args:
        at = args.index("--timeout")
        try:
            timeout = min(float(args[at + 1]), 120.0)
        except (IndexError, ValueError):
            return 2
        del args[at:at + 2]
    if not args:
        return 2
    command, rest = args[0], args[1:]
    if command == "window" and len(rest) == 1:
        check = lambda: find_window(rest[0])  # noqa: E731
    elif command == "name" and len(rest) == 1:
        check = lambda: find_name(rest[0])  # noqa: E731
    elif command == "gone" and len(rest) == 1:
        check = lambda: not find_name(rest[0])  # noqa: E731
    elif command == "press" and len(rest) == 1:
        check = lambda: press(rest[0])  # noqa: E731
    elif command == "dump" and not rest:
        return 0 if dump() else 1
    elif command == "browser" and rest == ["shown"]:
        check = browser_shown
    elif command == "browser" and rest == ["hidden"]:
        check = lambda: not browser_shown()  # noqa: E731
    elif command == "tree" and not rest:
        return 0 if tree() else 1
    elif command == "announcements" and not rest:
        Atspi.set_timeout(2000, 5000)
        return 0 if announcements(timeout) else 1
    else:
        return 2
    Atspi.set_timeout(2000, 5000)
    deadline = time.monotonic() + timeout
    while True:
        try:
            if check():
                return 0
        except Exception as error:  # the bus or an application may be busy or going away
            print(error, file=sys.stderr)
        if time.monotonic() >= deadline:
            return 1
        time.sleep(0.25)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
