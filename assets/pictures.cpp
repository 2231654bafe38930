// The pictures themselves live in the resource objects that qt_add_resources attaches to this
// library (":/pictures/<name>.png", listed in pictures.txt); a static library needs one source.
