// The channel guide's view: today's schedule, the lists, and the drawing of what
// PelboGuide (guide.js) decides. Every text from data, the client or the reservation
// list goes in as a text node, never as markup.
(function () {
    var CHANNELS = [
        { no: 1, name: "体育综合", sched: [
            ["00:00", "体育新闻（重播）"], ["06:00", "晨练时间"], ["08:00", "体坛快讯"],
            ["09:00", "田径钻石联赛精选"], ["12:00", "体育新闻"],
            ["12:30", "乒乓球世界杯 男单半决赛"], ["15:00", "排球联赛 上海—天津"],
            ["17:30", "体坛快讯"], ["18:00", "游泳锦标赛 决赛"], ["20:00", "体育新闻"],
            ["20:30", "足球之夜"], ["22:00", "搏击风云"], ["23:30", "体育新闻（重播）"]] },
        { no: 2, name: "足球频道", sched: [
            ["00:00", "英超 曼城—利物浦（重播）"], ["07:00", "足球早报"],
            ["09:00", "中超 山东—北京（重播）"], ["11:00", "德甲集锦"],
            ["13:00", "意甲 国米—尤文（重播）"], ["15:00", "足球学堂"],
            ["16:00", "中超 上海—广州"], ["18:00", "欧冠赛前分析"],
            ["19:35", "中超 成都—武汉"], ["21:45", "足球之夜"],
            ["23:00", "西甲 皇马—巴萨"]] },
        { no: 3, name: "篮球频道", sched: [
            ["00:00", "NBA 精彩回放"], ["08:30", "CBA 辽宁—广东（重播）"],
            ["11:00", "篮球公园"], ["13:00", "NBA 湖人—勇士"], ["16:00", "街球天下"],
            ["17:00", "女篮联赛 四川—内蒙古"], ["19:35", "CBA 北京—新疆"],
            ["22:00", "篮球公园"]] },
        { no: 4, name: "网球频道", sched: [
            ["00:00", "大师赛精选"], ["09:00", "网球课堂"], ["10:00", "公开赛 女单次轮"],
            ["14:00", "公开赛 男单次轮"], ["19:00", "网球周刊"],
            ["20:00", "公开赛 女双八强"], ["23:00", "大师赛精选"]] },
        { no: 5, name: "赛车频道", sched: [
            ["00:00", "赛车周刊（重播）"], ["10:00", "拉力赛 第三赛段"],
            ["13:00", "房车锦标赛 排位赛"], ["15:30", "方程式大奖赛 正赛（重播）"],
            ["18:00", "摩托车锦标赛"], ["20:00", "赛车周刊"], ["21:00", "卡丁车联赛"]] },
        { no: 6, name: "棋牌天地", sched: [
            ["00:00", "围棋名局赏析"], ["09:00", "象棋大师赛"], ["13:00", "围棋联赛 第12轮"],
            ["17:00", "桥牌公开赛"], ["19:30", "围棋名局赏析"], ["21:00", "象棋讲堂"]] }
    ];

    var LOOKBACK = [
        { ch: 2, day: -1, at: "19:35", title: "中超 青岛—大连", len: 115 },
        { ch: 3, day: -1, at: "19:35", title: "CBA 广东—浙江", len: 140 },
        { ch: 1, day: -1, at: "20:30", title: "足球之夜", len: 90 },
        { ch: 4, day: -1, at: "20:00", title: "公开赛 男单首轮", len: 150 },
        { ch: 5, day: -1, at: "15:30", title: "方程式大奖赛 排位赛", len: 80 },
        { ch: 1, day: -2, at: "18:00", title: "游泳锦标赛 半决赛", len: 120 },
        { ch: 2, day: -2, at: "23:00", title: "英超 阿森纳—切尔西", len: 115 }
    ];

    var VOD = [
        { id: "goal-week", title: "本周十佳进球", len: "08:24" },
        { id: "cba-top10", title: "CBA 常规赛十佳球", len: "06:51" },
        { id: "marathon", title: "城市马拉松全程回顾", len: "45:10" },
        { id: "tennis-class", title: "网球课堂：反手切削", len: "12:37" },
        { id: "f1-onboard", title: "车载视角：一圈极速", len: "03:58" },
        { id: "go-review", title: "围棋名局：第12轮复盘", len: "38:05" }
    ];

    var doc = document;
    var lists = {};
    var rows = [];      // { number, li, mark } of every playable row

    function $(id) { return doc.getElementById(id); }

    function el(tag, cls, textValue) {
        var e = doc.createElement(tag);
        if (cls) e.className = cls;
        if (textValue !== undefined) e.appendChild(doc.createTextNode(String(textValue)));
        return e;
    }

    function setText(e, value) {
        while (e.firstChild) e.removeChild(e.firstChild);
        e.appendChild(doc.createTextNode(String(value)));
    }

    function pad(n) { return n < 10 ? "0" + n : String(n); }
    function minutes(hhmm) { return parseInt(hhmm.substring(0, 2), 10) * 60 + parseInt(hhmm.substring(3, 5), 10); }
    function hhmm(m) { return pad(Math.floor(m / 60) % 24) + ":" + pad(m % 60); }

    var now = new Date();
    var nowMin = now.getHours() * 60 + now.getMinutes();

    function dayStamp(offset) {
        var d = new Date(now.getFullYear(), now.getMonth(), now.getDate() + offset);
        return String(d.getFullYear()) + pad(d.getMonth() + 1) + pad(d.getDate());
    }

    function dayOfYear() {
        var start = new Date(now.getFullYear(), 0, 1);
        var today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
        return Math.round((today.getTime() - start.getTime()) / 86400000) + 1;
    }

    function origin() {
        var l = window.location;
        return l.protocol === "http:" || l.protocol === "https:" ? l.protocol + "//" + l.host : "";
    }

    function currentIndex(ch) {
        var idx = 0;
        for (var i = 0; i < ch.sched.length; i++) {
            if (minutes(ch.sched[i][0]) <= nowMin) idx = i;
        }
        return idx;
    }

    function endOf(ch, i) {
        return i + 1 < ch.sched.length ? minutes(ch.sched[i + 1][0]) : 24 * 60;
    }

    // A playable row: its texts, and over them the element the client's click routing
    // sees: class "media" with the item's attributes and no child elements.
    function mediaRow(list, item, lines) {
        var li = el("li", "row");
        var mark = el("span", "mark", "");
        li.appendChild(mark);
        li.appendChild(el("span", "tag tag-" + item.tag, item.tagText));
        li.appendChild(el("span", "t1", lines[0]));
        li.appendChild(el("span", "t2", lines[1]));
        var hit = el("div", "media");
        hit.setAttribute("media", item.media);
        hit.setAttribute("mediaType", item.kind);
        hit.setAttribute("mediaHD", String(item.number));
        hit.setAttribute("mediaTitle", item.title);
        hit.setAttribute("title", item.title);
        li.appendChild(hit);
        list.appendChild(li);
        PelboGuide.register(item);
        rows.push({ number: item.number, li: li, mark: mark, base: "row" });
        return li;
    }

    function button(label, act, attrs) {
        var b = el("span", "btn", label);
        b.setAttribute("act", act);
        for (var k in attrs) {
            if (attrs.hasOwnProperty(k)) b.setAttribute(k, attrs[k]);
        }
        return b;
    }

    function buildLive() {
        var list = lists.live;
        for (var i = 0; i < CHANNELS.length; i++) {
            var ch = CHANNELS[i];
            var cur = currentIndex(ch);
            var item = { media: "pelbo://live/" + ch.no, kind: "p2p", number: ch.no,
                         title: ch.name, pid: "", start: ch.sched[cur][0],
                         end: hhmm(endOf(ch, cur)), tag: "live", tagText: pad(ch.no) };
            var li = mediaRow(list, item, [ch.name, ch.sched[cur][0] + " " + ch.sched[cur][1]]);
            var span = endOf(ch, cur) - minutes(ch.sched[cur][0]);
            var done = Math.max(0, Math.min(100, Math.round((nowMin - minutes(ch.sched[cur][0])) * 100 / span)));
            var bar = el("span", "bar");
            var fill = el("span", "fill");
            fill.style.width = done + "%";
            bar.appendChild(fill);
            li.appendChild(bar);
        }
    }

    function buildLookback() {
        var list = lists.lback;
        for (var i = 0; i < LOOKBACK.length; i++) {
            var p = LOOKBACK[i];
            var ch = CHANNELS[p.ch - 1];
            var stamp = dayStamp(p.day) + p.at.replace(":", "");
            var item = { media: "lback://" + ch.no + "/" + stamp, kind: "vod", number: 201 + i,
                         title: p.title, pid: "lb" + ch.no + stamp, start: stamp,
                         end: String(p.len), tag: "lback", tagText: "回看" };
            var when = (p.day === -1 ? "昨天 " : "前天 ") + p.at;
            mediaRow(list, item, [p.title, when + " · " + ch.name + " · " + p.len + "分钟"]);
        }
    }

    function buildVod() {
        var list = lists.vod;
        var base = origin();
        for (var i = 0; i < VOD.length; i++) {
            var v = VOD[i];
            var item = { media: base + "/vod/" + v.id + ".mp4", kind: "vod", number: 301 + i,
                         title: v.title, pid: v.id, start: "", end: "", tag: "vod",
                         tagText: "点播" };
            var li = mediaRow(list, item, [v.title, "时长 " + v.len]);
            // Opened from a file there is no host to serve the programmes from.
            if (!base) {
                li.className = "row off";
                rows[rows.length - 1].base = "row off";
            }
        }
    }

    // The next two programmes of every channel (after midnight: tomorrow's), soonest first.
    function upcoming() {
        var out = [];
        for (var i = 0; i < CHANNELS.length; i++) {
            var ch = CHANNELS[i];
            var cur = currentIndex(ch);
            for (var k = 1; k <= 2; k++) {
                var idx = cur + k;
                var day = 0;
                if (idx >= ch.sched.length) {
                    idx -= ch.sched.length;
                    day = 1;
                }
                var at = ch.sched[idx][0];
                out.push({ ch: ch, at: at, day: day, title: ch.sched[idx][1],
                           order: minutes(at) + day * 24 * 60 });
            }
        }
        out.sort(function (a, b) { return a.order - b.order || a.ch.no - b.ch.no; });
        return out;
    }

    // Unique per programme and within a 32-bit number: day of the year, time, channel.
    function reservationId(p) {
        var hm = parseInt(p.at.replace(":", ""), 10);
        return String(((dayOfYear() + p.day) * 10000 + hm) * 100 + p.ch.no);
    }

    // A programme's start as the reservation list keeps it, local time the client reads
    // to remind of it: "YYYY-MM-DD HH:MM".
    function startStamp(offset, at) {
        var d = new Date(now.getFullYear(), now.getMonth(), now.getDate() + offset);
        return d.getFullYear() + "-" + pad(d.getMonth() + 1) + "-" + pad(d.getDate()) + " " + at;
    }

    // The stored start shown as a label ("12月13日 19:35"); text of another form as it is.
    function startLabel(stamp) {
        var m = /^(\d{4})[-\/](\d{1,2})[-\/](\d{1,2}) (\d{1,2}:\d{2})(:\d{2})?$/.exec(String(stamp));
        if (!m) return String(stamp);
        return parseInt(m[2], 10) + "月" + parseInt(m[3], 10) + "日 " + m[4];
    }

    // Programmes still to come, with their reservation button or mark.
    function drawUpcoming(list, taken, count) {
        while (list.firstChild) list.removeChild(list.firstChild);
        var next = upcoming().slice(0, count);
        for (var k = 0; k < next.length; k++) {
            var p = next[k];
            var rid = reservationId(p);
            var row = el("li", "row plain");
            row.appendChild(el("span", "tag tag-time", p.at));
            row.appendChild(el("span", "t1", p.title));
            row.appendChild(el("span", "t2", (p.day ? "明天 · " : "") + p.ch.name));
            var box = el("span", "tools");
            if (taken["r" + PelboGuide.toInt(rid)]) {
                box.appendChild(el("span", "btn done", "已预约"));
            } else {
                box.appendChild(button("预约", "reserve", { rid: rid, rchannel: p.ch.name,
                    mediaTitle: p.title, start: startStamp(p.day, p.at),
                    media: "pelbo://live/" + p.ch.no }));
            }
            row.appendChild(box);
            list.appendChild(row);
        }
        if (!next.length) list.appendChild(el("li", "empty", "今天的节目已全部开播。"));
    }

    function drawReservations(records) {
        var mine = lists.mine;
        while (mine.firstChild) mine.removeChild(mine.firstChild);
        var taken = {};
        for (var i = 0; i < records.length; i++) {
            var r = records[i];
            taken["r" + PelboGuide.toInt(r.rid)] = true;
            var li = el("li", "row plain");
            li.appendChild(el("span", "tag tag-mine", "已约"));
            li.appendChild(el("span", "t1", r.rtitle || "（无标题）"));
            li.appendChild(el("span", "t2", [r.rchannel, startLabel(r.rstarttime)].join(" · ")));
            var tools = el("span", "tools");
            if (r.rmediaid) {
                tools.appendChild(button("观看", "play", { media: r.rmediaid, mediaType: "p2p",
                    mediaHD: String(PelboGuide.toInt(r.rid) % 100), mediaTitle: r.rchannel }));
            }
            tools.appendChild(button("取消", "unreserve", { rid: r.rid }));
            li.appendChild(tools);
            mine.appendChild(li);
        }
        if (!records.length) mine.appendChild(el("li", "empty", "还没有预约。在下方节目上点“预约”，把想看的节目收进这里。"));

        drawUpcoming(lists.soon, taken, 8);
        drawUpcoming(lists.next, taken, 4);
        setText($("count"), records.length ? String(records.length) : "");
    }

    function showTab(tab) {
        var names = ["live", "lback", "vod", "reserve"];
        for (var i = 0; i < names.length; i++) {
            $("tab-" + names[i]).className = names[i] === tab ? "tab on" : "tab";
            $("pane-" + names[i]).style.display = names[i] === tab ? "block" : "none";
        }
        $("lists").scrollTop = 0;
    }

    function say(message) { setText($("say"), message); }

    function drawMarks(number, cls) {
        for (var i = 0; i < rows.length; i++) {
            var r = rows[i];
            var on = r.number === number;
            r.li.className = on ? r.base + " " + cls : r.base;
            setText(r.mark, !on ? "" : cls === "playing" ? "播放中" : "连接中");
        }
    }

    function drawNow(title, detail, live) {
        setText($("now-title"), title);
        setText($("now-detail"), detail);
        $("now").className = live ? "now live" : "now";
    }

    var viewCallbacks = {
        onRequest: function (r) {
            drawMarks(r.item.number, "pending");
            if (r.how === "preview") {
                say("预览模式：请在客户端中观看「" + r.item.title + "」");
            } else {
                say("正在连接「" + r.item.title + "」……" + (r.line === "sd" ? "（流畅）" : r.line === "hd" ? "（高清）" : ""));
            }
        },
        onStatus: function (s) {
            var title = s.item ? s.item.title : "节目 " + s.number;
            if (s.word === "play") {
                drawMarks(s.number, "playing");
                drawNow(title, s.item && s.item.kind === "p2p" ? "直播中" : "正在播放", true);
                say("正在播放：" + title);
            } else if (s.word === "tvwall") {
                drawMarks(s.number, "playing");
                drawNow(title, "来自电视墙" + (s.tvwall ? " · " + s.tvwall : ""), true);
                say("电视墙节目：" + title);
            } else if (s.word === "stop") {
                drawMarks(-1, "");
                drawNow(title, "已停止", false);
                say("已停止：" + title);
            } else {
                drawMarks(-1, "");
                drawNow("未在播放", "选择下方频道或节目开始观看", false);
                say("就绪");
            }
        },
        onGray: function (on) {
            var b = doc.body;
            b.className = on ? "gray" : "";
        },
        onReservations: drawReservations,
        onTab: showTab,
        onNavigate: function (to) { window.location.href = to; }
    };

    function findTarget(e) {
        var t = e.target || e.srcElement;
        while (t && t.nodeType === 1) {
            if (t.getAttribute("act") || t.className === "media" || t.className === "Link") return t;
            t = t.parentNode;
        }
        return null;
    }

    function onClick(ev) {
        var e = ev || window.event;
        var t = findTarget(e);
        if (t) PelboGuide.click(t);
    }

    function tick() {
        var d = new Date();
        setText($("clock"), pad(d.getHours()) + ":" + pad(d.getMinutes()));
    }

    function start() {
        lists.live = $("list-live");
        lists.lback = $("list-lback");
        lists.vod = $("list-vod");
        lists.mine = $("list-mine");
        lists.soon = $("list-soon");
        lists.next = $("list-next");
        var week = ["日", "一", "二", "三", "四", "五", "六"];
        setText($("date"), (now.getMonth() + 1) + "月" + now.getDate() + "日 周" + week[now.getDay()]);
        tick();
        window.setInterval(tick, 30000);

        var base = origin();
        var help = $("help");
        if (base) help.setAttribute("media", base + "/sub_faq.shtml");

        buildLive();
        buildLookback();
        buildVod();
        PelboGuide.attach(viewCallbacks);
        drawReservations(PelboGuide.reservations());
        showTab(PelboGuide.savedTab());
        viewCallbacks.onStatus(PelboGuide.state());

        var version = PelboGuide.version();
        if (PelboGuide.inClient()) {
            $("link").className = "link ok";
            setText($("link"), version ? "● 客户端 " + version : "● 客户端已连接");
        } else {
            $("link").className = "link";
            setText($("link"), "● 浏览器预览");
        }
        if (doc.addEventListener) doc.addEventListener("click", onClick, false);
        else doc.attachEvent("onclick", onClick);
    }

    // Loaded at the end of the body: the document above is complete.
    start();
})();
