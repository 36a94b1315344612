// The demo setting: Wine has no engine that shows the guide page, so the client runs the
// page's own script (guide.js) and this one, which plays the first live channel as a
// viewer's click on its row would.
var window = { external: external };
var demoRow = { act: "play", media: "pelbo://live/1", mediaType: "p2p", mediaHD: "1",
                mediaTitle: "体育综合", line: "hd" };
PelboGuide.click({ className: "", getAttribute: function (name) {
    return demoRow.hasOwnProperty(name) ? demoRow[name] : null; } });
