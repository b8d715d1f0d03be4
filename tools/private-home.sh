# Sourced by the screenshot tools: a home and XDG folders of the program's own
# under "$work", and a replayed camera showing one still picture.

# use_private_home: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR under "$work".
use_private_home() {
    export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
    mkdir -p "$HOME" "$XDG_CONFIG_HOME/com.brightfold.spinewise" "$XDG_DATA_HOME/com.brightfold.spinewise" \
        "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

# replay_still PICTURE: the only camera replays the face cropped from PICTURE.
replay_still() {
    mkdir -p "$work/camera"
    convert "$1" -crop 300x300+74+0 +repage -resize 480x480 "$work/camera/frame.png"
    export SPINEWISE_REPLAY_DEVICES=$work/camera
}
