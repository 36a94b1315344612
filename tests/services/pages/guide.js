// The channel guide's logic: the bridge to the client, play requests, the play status the
// client reports, the reservation list and the page's settings. Nothing here touches the
// document: it decides, and the view (sports.js) draws. setStatus and gray are the two
// functions the client runs in the page.
//
// The client's browser control may run the oldest script engine (ES3): no JSON object, no
// Array indexOf/forEach, no String trim, no trailing commas, and host methods cannot be
// called through apply.
var PelboGuide = (function () {
    var RESERVE_KEY = "sports_reserve";
    var TAB_COOKIE = "sports_tab";
    var TABS = ["live", "lback", "vod", "reserve"];
    var MAX_JSON_DEPTH = 16;

    var view = null;
    var catalog = {};
    var preview = { reservations: [], cookies: {} };
    var state = {
        number: -1,      // number of the item the client reports, -1 for none
        word: "",        // "play", "stop", "tvwall" or "" (cleared)
        tvwall: "",      // id of the player's programme wall while it leads
        item: null,      // catalog entry of number, when the page lists it
        pending: -1,     // number asked for by the page and not yet reported
        gray: false
    };

    // --- small helpers ----------------------------------------------------------------

    function text(value) {
        if (value === null || value === undefined) return "";
        return String(value);
    }

    function toInt(value) {
        var n = parseInt(text(value), 10);
        return isNaN(n) ? 0 : n;
    }

    function inList(list, value) {
        for (var i = 0; i < list.length; i++) {
            if (list[i] === value) return true;
        }
        return false;
    }

    function attr(el, name) {
        if (!el || !el.getAttribute) return "";
        try {
            return text(el.getAttribute(name));
        } catch (e) {
            return "";
        }
    }

    function notify(name, arg) {
        if (view && view[name]) view[name](arg);
    }

    // --- the client's external object -------------------------------------------------

    function host() {
        try {
            return window.external || null;
        } catch (e) {
            return null;
        }
    }

    // Plain browsers have an external object too, without our methods: ask for the method.
    function has(name) {
        var ext = host();
        if (!ext) return false;
        try {
            return typeof ext[name] !== "undefined";
        } catch (e) {
            return false;
        }
    }

    // Calls one method of the client; { ok: false } when it is missing or fails.
    function call(name, a) {
        var ext = host();
        if (!ext || !has(name)) return { ok: false };
        var r;
        try {
            switch (a.length) {
                case 0: r = ext[name](); break;
                case 1: r = ext[name](a[0]); break;
                case 2: r = ext[name](a[0], a[1]); break;
                case 4: r = ext[name](a[0], a[1], a[2], a[3]); break;
                case 6: r = ext[name](a[0], a[1], a[2], a[3], a[4], a[5]); break;
                case 8: r = ext[name](a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); break;
                default: return { ok: false };
            }
        } catch (e) {
            return { ok: false };
        }
        return { ok: true, value: r };
    }

    function inClient() {
        return has("FireEvent2") || has("FireEvent");
    }

    // --- play requests ----------------------------------------------------------------

    // An item: media (address), kind ("p2p" or "vod"), number, title, and the programme's
    // id, start and end, which travel as play parameters 1 to 3; parameter 4 is the line.
    function itemOf(el) {
        return {
            media: attr(el, "media"),
            kind: attr(el, "mediaType"),
            number: toInt(attr(el, "mediaHD")),
            title: attr(el, "mediaTitle"),
            pid: attr(el, "pid"),
            start: attr(el, "start"),
            end: attr(el, "end")
        };
    }

    function play(item, line) {
        if (!item || !item.media) return "none";
        var kind = item.kind === "p2p" ? "p2p" : "vod";
        var how = "preview";
        var r = call("FireEvent2", [item.media, kind, item.number, text(item.title),
                                    text(item.pid), text(item.start), text(item.end),
                                    text(line)]);
        if (r.ok) {
            how = "client";
        } else if (call("FireEvent", [item.media, kind, item.number, text(item.title)]).ok) {
            how = "client";
        }
        state.pending = item.number;
        notify("onRequest", { item: item, how: how, line: text(line) });
        return how;
    }

    // --- status reported by the client --------------------------------------------------

    // Every value is kept as plain data: the view shows it as text and never as markup.
    function status(tvwallId, number, word) {
        var w = text(word);
        var n = toInt(number);
        if (w === "play") {
            state.word = "play";
            state.number = n;
            state.tvwall = "";
        } else if (w === "stop") {
            state.word = "stop";
            state.number = n;
        } else if (w === "clear") {
            state.word = "";
            state.number = -1;
            state.tvwall = "";
        } else if (w === "tvwall") {
            state.word = "tvwall";
            state.number = n;
            state.tvwall = text(tvwallId);
        } else {
            return;
        }
        state.pending = -1;
        state.item = catalog.hasOwnProperty("n" + state.number) ? catalog["n" + state.number] : null;
        notify("onStatus", state);
    }

    // The client calls this on every paint of its frame: only a change reaches the view.
    function setGray(on) {
        on = !!on;
        if (on === state.gray) return;
        state.gray = on;
        notify("onGray", on);
    }

    // --- reservations -------------------------------------------------------------------

    // A strict JSON reader (the engine may have none, and eval is out of the question).
    function parseJson(source) {
        var s = text(source);
        var at = 0;

        function fail() {
            throw new Error("json");
        }
        function white() {
            while (at < s.length) {
                var c = s.charAt(at);
                if (c !== " " && c !== "\t" && c !== "\n" && c !== "\r") break;
                at++;
            }
        }
        function str() {
            var out = "";
            at++;
            while (at < s.length) {
                var c = s.charAt(at++);
                if (c === "\"") return out;
                if (c === "\\") {
                    var e = s.charAt(at++);
                    if (e === "u") {
                        var hex = s.substring(at, at + 4);
                        if (!/^[0-9a-fA-F]{4}$/.test(hex)) fail();
                        out += String.fromCharCode(parseInt(hex, 16));
                        at += 4;
                    } else {
                        var map = { "\"": "\"", "\\": "\\", "/": "/", b: "\b", f: "\f",
                                    n: "\n", r: "\r", t: "\t" };
                        if (!map.hasOwnProperty(e)) fail();
                        out += map[e];
                    }
                } else if (c.charCodeAt(0) < 32) {
                    // Compared by code: an engine may compare strings by locale.
                    fail();
                } else {
                    out += c;
                }
            }
            return fail();
        }
        function value(depth) {
            if (depth > MAX_JSON_DEPTH) fail();
            white();
            var c = s.charAt(at);
            if (c === "{") {
                var obj = {};
                at++;
                white();
                if (s.charAt(at) === "}") { at++; return obj; }
                for (;;) {
                    white();
                    if (s.charAt(at) !== "\"") fail();
                    var key = str();
                    white();
                    if (s.charAt(at++) !== ":") fail();
                    obj["k" + key] = value(depth + 1);
                    white();
                    c = s.charAt(at++);
                    if (c === "}") return obj;
                    if (c !== ",") fail();
                }
            }
            if (c === "[") {
                var arr = [];
                at++;
                white();
                if (s.charAt(at) === "]") { at++; return arr; }
                for (;;) {
                    arr.push(value(depth + 1));
                    white();
                    c = s.charAt(at++);
                    if (c === "]") return arr;
                    if (c !== ",") fail();
                }
            }
            if (c === "\"") return str();
            var m = /^-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?/.exec(s.substring(at));
            if (m && m[0]) { at += m[0].length; return parseFloat(m[0]); }
            var words = { "true": true, "false": false, "null": null };
            for (var w in words) {
                if (words.hasOwnProperty(w) && s.substring(at, at + w.length) === w) {
                    at += w.length;
                    return words[w];
                }
            }
            return fail();
        }

        var result = value(0);
        white();
        if (at !== s.length) fail();
        return result;
    }

    // Object members are kept under "k" + name so that no name of the data can reach the
    // object's own properties.
    function member(obj, name) {
        if (!obj || typeof obj !== "object") return undefined;
        return obj.hasOwnProperty("k" + name) ? obj["k" + name] : undefined;
    }

    var RECORD_FIELDS = ["rid", "rchannel", "rtitle", "rstarttime", "rmediaid"];

    // The records of the stored list text: {"<key>": [{"rid": ..., ...}, ...]}.
    function recordsOf(json, key) {
        var out = [];
        var list;
        try {
            list = member(parseJson(json), key);
        } catch (e) {
            return out;
        }
        if (!list || typeof list.length !== "number" || typeof list === "string") return out;
        for (var i = 0; i < list.length; i++) {
            var rec = list[i];
            if (!rec || typeof rec !== "object" || typeof rec.length === "number") continue;
            var r = {};
            for (var f = 0; f < RECORD_FIELDS.length; f++) {
                var v = member(rec, RECORD_FIELDS[f]);
                r[RECORD_FIELDS[f]] = typeof v === "string" ? v : "";
            }
            out.push(r);
        }
        return out;
    }

    function reservations() {
        if (!has("GetAllReservation")) return preview.reservations.slice(0);
        var r = call("GetAllReservation", [RESERVE_KEY, ""]);
        return r.ok ? recordsOf(r.value, RESERVE_KEY) : [];
    }

    function reserve(rec) {
        var fields = [text(rec.rid), text(rec.rchannel), text(rec.rtitle),
                      text(rec.rstarttime), text(rec.rmediaid)];
        var ok;
        if (has("SendReservation")) {
            var r = call("SendReservation", [RESERVE_KEY, fields[0], fields[1], fields[2],
                                             fields[3], fields[4]]);
            ok = r.ok && toInt(r.value) !== 0;
        } else {
            ok = true;
            for (var i = 0; i < preview.reservations.length; i++) {
                if (toInt(preview.reservations[i].rid) === toInt(fields[0])) ok = false;
            }
            if (ok) {
                preview.reservations.push({ rid: fields[0], rchannel: fields[1], rtitle: fields[2],
                                            rstarttime: fields[3], rmediaid: fields[4] });
            }
        }
        notify("onReservations", reservations());
        return ok;
    }

    function unreserve(rid) {
        var ok;
        if (has("DeleteReservation")) {
            var r = call("DeleteReservation", [RESERVE_KEY, text(rid)]);
            ok = r.ok && toInt(r.value) !== 0;
        } else {
            ok = false;
            for (var i = preview.reservations.length - 1; i >= 0; i--) {
                if (toInt(preview.reservations[i].rid) === toInt(rid)) {
                    preview.reservations.splice(i, 1);
                    ok = true;
                }
            }
        }
        notify("onReservations", reservations());
        return ok;
    }

    // --- settings kept as the client's cookies -------------------------------------------

    function cookie(name) {
        var r = call("getCookie", [name]);
        if (r.ok) return text(r.value);
        return preview.cookies.hasOwnProperty("c" + name) ? preview.cookies["c" + name] : "";
    }

    function setCookie(name, value) {
        if (!call("setCookie", [name, text(value)]).ok) preview.cookies["c" + name] = text(value);
    }

    // The tab the viewer last chose; anything else stored there gives the live list.
    function savedTab() {
        var t = cookie(TAB_COOKIE);
        return inList(TABS, t) ? t : "live";
    }

    function chooseTab(tab) {
        if (!inList(TABS, tab)) return;
        setCookie(TAB_COOKIE, tab);
        notify("onTab", tab);
    }

    function version() {
        var r = call("GetPelboVersion", []);
        return r.ok ? text(r.value) : "";
    }

    // --- clicks ---------------------------------------------------------------------------

    // The page's own controls carry "act"; "media" and "Link" elements belong to the
    // client, which catches their clicks itself, so the page only follows them in a plain
    // browser.
    function click(el) {
        var act = attr(el, "act");
        if (act === "play") return play(itemOf(el), attr(el, "line"));
        if (act === "line") {
            var item = state.item;
            return item ? play(item, attr(el, "line")) : "none";
        }
        if (act === "reserve") {
            return reserve({ rid: attr(el, "rid"), rchannel: attr(el, "rchannel"),
                             rtitle: attr(el, "mediaTitle"), rstarttime: attr(el, "start"),
                             rmediaid: attr(el, "media") }) ? "reserved" : "failed";
        }
        if (act === "unreserve") return unreserve(attr(el, "rid")) ? "removed" : "failed";
        if (act === "tab") {
            chooseTab(attr(el, "tab"));
            return "tab";
        }
        var cls = el && el.className ? text(el.className) : "";
        if (cls === "media") {
            var picked = itemOf(el);
            state.pending = picked.number;
            notify("onRequest", { item: picked, how: inClient() ? "client" : "preview", line: "" });
            return "media";
        }
        if (cls === "Link") {
            var to = attr(el, "media");
            if (!inClient() && /^(https?:\/\/|\/(?!\/))/i.test(to)) notify("onNavigate", to);
            return "link";
        }
        return "none";
    }

    return {
        RESERVE_KEY: RESERVE_KEY,
        attach: function (v) { view = v; },
        register: function (item) { catalog["n" + item.number] = item; },
        inClient: inClient,
        version: version,
        play: play,
        click: click,
        status: status,
        setGray: setGray,
        state: function () { return state; },
        parseReservations: recordsOf,
        reservations: reservations,
        reserve: reserve,
        unreserve: unreserve,
        savedTab: savedTab,
        chooseTab: chooseTab,
        toInt: toInt
    };
})();

// Called by the client: the item `number` plays, stopped, was cleared, or was started from
// the player's programme wall (`tvwallId`).
function setStatus(tvwallId, number, word) {
    PelboGuide.status(tvwallId, number, word);
}

// Called by the client: gray() in the gray period, gray(true) back to colour.
function gray(colour) {
    PelboGuide.setGray(!colour);
}
