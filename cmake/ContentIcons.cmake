# The game's icon for the desktop, painted by the opening's painter at each size of the hicolor theme into
# icons/<size>x<size>/ of the content build, from where the install takes them.
set(KEL_ICONS "")
foreach(size 48 64 128 256)
    set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${KEL_APP_ID}.png)
    add_custom_command(OUTPUT ${icon}
        COMMAND kel_logogen --icon ${size} ${icon}
        DEPENDS kel_logogen
        COMMENT "Painting the ${size} x ${size} icon" VERBATIM)
    list(APPEND KEL_ICONS ${icon})
endforeach()
add_custom_target(KelIcons ALL DEPENDS ${KEL_ICONS})
