# Sources of this folder are appended to KX_PROTOCOL_SOURCES and KX_WINDOW_SOURCES here.
