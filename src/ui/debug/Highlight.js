.pragma library

// Rich text of `text` with every case-insensitive occurrence of `search` marked.
function mark(text, search) {
    const escape = value => value.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/\n/g, "<br>");
    if (!search)
        return escape(text);
    const lower = text.toLowerCase();
    let result = "";
    let from = 0;
    for (let at = lower.indexOf(search); at >= 0; at = lower.indexOf(search, from)) {
        result += escape(text.substring(from, at)) + "<span style=\"background-color:#b3ffeb3b;color:black\">" + escape(text.substring(at, at + search.length)) + "</span>";
        from = at + search.length;
    }
    return result + escape(text.substring(from));
}
